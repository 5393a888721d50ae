"""Tracked changes in a notation that fits on a line, written and read without tavix.

`[+new]` and `[-old]` are an insertion and a deletion, and `{CODE|result}` is a complex field. `¶` ends a paragraph,
`+¶` and `-¶` one whose mark is tracked. `(` and `)` start and end a bookmark. Markup between `«` and `»` stands
for itself, between paragraphs if it is a table or content control; when reading, any other element shows there by its
local name.
"""

import re

from support import word
from support.markup import W, local_name, w
from support.reading import FIELD_SIGNS, paragraphs

_TOKEN = re.compile(r"«.*?»|\[[+-]|[+-]?¶|\{\w+|[]|}()]|[^][«+¶{|}()-]+", re.DOTALL)
_MARKERS = {"(": '<w:bookmarkStart w:id="900" w:name="mark"/>', ")": '<w:bookmarkEnd w:id="900"/>'}
_WRAPPERS = {"+": "ins", "-": "del"}
_SIGNS = {name: sign for sign, name in _WRAPPERS.items()}
_SHOWN_AS = {"bookmarkStart": "(", "bookmarkEnd": ")", "tab": "\t", "br": "\v", "pPr": "", "rPr": ""}
_TEXT_FORMS = {False: ("t", "instrText"), True: ("delText", "delInstrText")}


def blocks(notation):
    """The markup of what `notation` describes."""
    done, content, wrapper = [], "", None
    for token in _TOKEN.findall(notation):
        text, code = _TEXT_FORMS[wrapper == "del"]
        if re.match(r"«<w:(tbl|sdt)>", token):
            done.append(token[1:-1])
        elif token[0] == "«":
            content += token[1:-1]
        elif token[0] == "[":
            wrapper = _WRAPPERS[token[1]]
            content += f"<w:{wrapper} {word.TRACKED}>"
        elif token == "]":
            content, wrapper = f"{content}</w:{wrapper}>", None
        elif token[-1] == "¶":
            done.append(word.paragraph(content, properties=token[:-1] and word.tracked_mark(_WRAPPERS[token[0]])))
            content = ""
        elif token[0] == "{":
            content += f"{word.field_character('begin')}<w:r><w:{code}>{token[1:]}</w:{code}></w:r>"
        elif token in "|}":
            content += word.field_character("separate" if token == "|" else "end")
        else:
            content += _MARKERS.get(token) or f'<w:r><w:{text} xml:space="preserve">{token}</w:{text}></w:r>'
    return "".join(done) + content


def story(notation):
    """The story of a document with that body."""
    return word.story(blocks(notation))


def _inline(element, deleted=False):
    name = local_name(element)
    if name in _SIGNS:
        return f"[{_SIGNS[name]}{''.join(_inline(child, name == 'del') for child in element)}]"
    if name == "r":
        return "".join(_inline(child, deleted) for child in element)
    if name == "fldChar":
        return FIELD_SIGNS[element.get(w("fldCharType"))]
    return element.text or "" if name in _TEXT_FORMS[deleted] else _SHOWN_AS.get(name, f"«{name}»")


def outline(story):
    """The paragraphs of a story's tree in the notation. Text in the wrong form for its place shows as an element."""
    lines = []
    for paragraph in paragraphs(story.xml):
        marks = [_SIGNS.get(local_name(child), "") for child in paragraph.findall("w:pPr/w:rPr/*", {"w": W})]
        lines.append("".join([*map(_inline, paragraph.findall("*")), *marks, "¶"]))
    return "".join(lines)
