"""What `analyze` says, as Python values."""

import json

from support.markup import tree

from tavix._core import analyze

TARGETS = ("Office2007", "Office2010", "Office2013", "Office2016", "Office2019", "Office2021", "Microsoft365")


class Analysis:
    """The report on a tree, or on the tree of a text. The other arguments are those of `analyze`."""

    def __init__(self, xml, *arguments, **keywords):
        self.xml = tree(xml) if isinstance(xml, str) else xml
        report = json.loads(analyze(self.xml, *arguments, **keywords))
        self.issues, self.coverage = report["issues"], report["coverage"]

    def of(self, category):
        return [issue for issue in self.issues if issue["category"] == category]

    def findings(self, category):
        """Each issue of a category as (rule id, local name of its element, actual)."""
        return [(issue["rule_id"], self.xml.qname(issue["node"])[1], issue["actual"]) for issue in self.of(category)]

    def gaps(self, *prefixes):
        return [gap for gap in self.coverage["gaps"] if gap.startswith(prefixes)]


def document(body, attributes=""):
    return f"<w:document {attributes}><w:body>{body}</w:body></w:document>"
