"""Edits a piece of XML."""

from tavix._core import Xml

tree = Xml(b"<contract><party>Acme</party></contract>")
tree.set_text(tree.element_children(tree.root)[0], "Acme & Sons")
print(tree.bytes().decode())
