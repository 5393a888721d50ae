"""What `validate_package` says, as Python values."""

import json

from tavix._core import validate_package


def package_report(package, target="Microsoft365"):
    return json.loads(validate_package(package, target))


def package_issues(package, target="Microsoft365"):
    """Each issue as (rule id, part, expected, actual): `assert package_issues(package) == []` shows what is wrong."""
    issues = package_report(package, target)["issues"]
    return [(issue["rule_id"], issue["part_uri"], issue["expected"], issue["actual"]) for issue in issues]
