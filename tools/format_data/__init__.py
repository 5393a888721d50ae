"""Turns the pinned third-party format data into what the module embeds."""
