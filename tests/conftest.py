import hypothesis
import pytest

pytest.register_assert_rewrite("support")

# The same examples on every run, and no limits on time: a loaded or instrumented machine must not fail a test.
hypothesis.settings.register_profile(
    "repeatable", derandomize=True, database=None, deadline=None, suppress_health_check=list(hypothesis.HealthCheck)
)
hypothesis.settings.load_profile("repeatable")
