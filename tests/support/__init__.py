"""What the tests and benchmarks share."""

import contextlib

import pytest


@contextlib.contextmanager
def refused(kind, message):
    """Expects exactly that exception type with exactly that message."""
    with pytest.raises(kind) as caught:
        yield
    assert (caught.type, caught.value.args) == (kind, (message,))
