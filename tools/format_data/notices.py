"""Writes the third-party notices that ship beside the module."""

from pathlib import Path

from .model import SOURCE

NOTICES = """\
Third-party notices

tavix._core embeds data derived from the following works.


Open XML SDK schema data
{repo}, commit {commit}

{sdk_license}


ECMA-376 Office Open XML File Formats, transitional XML schemas
https://ecma-international.org/publications-and-standards/standards/ecma-376/

Copyright Ecma International. Used under Ecma's terms; their imports were changed to name the embedded files, and
redundant repetition was removed from their content models.


XML schema of the xml: namespace
https://www.w3.org/2001/xml.xsd

Copyright World Wide Web Consortium. Used under the W3C's terms.


[MS-DOCX]: Word Extensions to the Office Open XML File Format, XML schemas
https://learn.microsoft.com/openspecs/office_standards/ms-docx/

Copyright Microsoft Corporation. Used under the terms that Microsoft publishes with [MS-DOCX]; their imports and
their references to ST_OnOff and ST_String were changed to fit the ECMA-376 schemas above.
"""


def generate(sdk_license: Path) -> str:
    return NOTICES.format(sdk_license=sdk_license.read_text(encoding="utf-8-sig").strip(), **SOURCE)
