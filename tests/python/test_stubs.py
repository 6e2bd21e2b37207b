"""The type stubs name the columns the module's rows have, each with its type."""
import ast
import pathlib

import zeltrovan
from zeltrovan import _zeltrovan

STUBS = pathlib.Path(zeltrovan.__file__).with_suffix(".pyi")
KINDS = {"integer": "int", "real": "float", "text": "str"}


def summary_row_fields():
    """SummaryRow's keys with the annotations the stubs give them, as text."""
    tree = ast.parse(STUBS.read_text())
    row = next(node for node in tree.body if isinstance(node, ast.ClassDef) and node.name == "SummaryRow")
    return {item.target.id: ast.unparse(item.annotation) for item in row.body if isinstance(item, ast.AnnAssign)}


def test_the_row_type_has_every_column_with_its_kind():
    fields = summary_row_fields()
    assert set(fields) == set(_zeltrovan.column_types)
    for name, kind in _zeltrovan.column_types.items():
        # A text of a few values is a Literal of them.
        typed = KINDS[kind] in fields[name] or (kind == "text" and "Literal[" in fields[name])
        assert typed, (name, kind, fields[name])
    # The keys of every summary row are there whatever the run, the others NotRequired.
    required = {name for name, annotation in fields.items() if not annotation.startswith("NotRequired")}
    assert required == set(zeltrovan.columns)
