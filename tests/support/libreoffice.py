"""What LibreOffice Writer makes of a document, read from its export as flat OpenDocument text."""

import os
import subprocess

from lxml import etree
from support.markup import local_name

_CHARACTERS = {"tab": "\t", "line-break": "\v", "frame": "\ufffc"}
_BRACKETS = {"insertion": ("[+", "+]"), "deletion": ("[-", "-]"), "format-change": ("[~", "~]")}


def load(paths, folder):
    """A `Loaded` for each of the files, by its stem. They are converted in `folder`, with a profile of their own."""
    environment = {name: value for name, value in os.environ.items() if name != "LD_PRELOAD"}
    profile = f"-env:UserInstallation={(folder / 'profile').as_uri()}"
    command = ["soffice", profile, "--headless", "--convert-to", "fodt", "--outdir", folder, *paths]
    subprocess.run(command, env=environment, check=True, timeout=600)
    return {path.stem: Loaded(folder / f"{path.stem}.fodt") for path in paths}


class Loaded:
    def __init__(self, path):
        self._root = etree.parse(str(path)).getroot()

    def select(self, path, start=None, **variables):
        start = self._root if start is None else start
        return start.xpath(path, namespaces=self._root.nsmap, smart_strings=False, **variables)

    def text(self):
        """The body, with [+insertions+], [-deletions-], [~changes of format~], {commented text} and ^ for a note."""
        return self._paragraphs("//office:text//text:p[not(ancestor::text:p)] | //office:text//text:h")

    def comments(self):
        """(author, text, whether it is resolved) for each."""
        return [
            (
                self.select("string(dc:creator)", note),
                self._paragraphs("text:p", note),
                self.select("@loext:resolved = 'true'", note),
            )
            for note in self.select("//office:annotation")
        ]

    def footnotes(self):
        return [self._paragraphs("text:p", body).strip() for body in self.select("//text:note-body")]

    def changes(self):
        """(author, date) for each."""
        return [tuple(self.select("*/text()", info)) for info in self.select("//office:change-info")]

    def _paragraphs(self, path, start=None):
        return "\n".join(map(self._content, self.select(path, start)))

    def _content(self, element):
        return (element.text or "") + "".join(self._inline(child) + (child.tail or "") for child in element)

    def _inline(self, element):
        match name := local_name(element):
            case "change-start" | "change-end":
                change = self.select("string(@text:change-id)", element)
                opening, closing = _BRACKETS[
                    self.select("local-name(//text:changed-region[@text:id = $id]/*)", id=change)
                ]
                return opening if name == "change-start" else closing
            case "annotation":
                return "{"
            case "annotation-end":
                return "}"
            case "note":
                return "^"
            case "s":
                return " " * int(self.select("string(@text:c)", element) or 1)
        return _CHARACTERS.get(name) or self._content(element)
