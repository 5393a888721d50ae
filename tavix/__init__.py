"""Open, edit, validate, compare and save Word documents."""
