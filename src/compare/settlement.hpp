#pragma once

#include "compare/context.hpp"
#include "revisions/metadata.hpp"
#include "text/isolate.hpp"

/// Markers show no text, so the word diff does not see them: they come and go with the runs beside them.
/// These put that right, once all regions are applied.
namespace tavix::compare {

/// What the changes of a comparison do with the references of the runs that they delete: a comment reference
/// stays where it is, and a note reference goes with the deletion for `settle_references` to put right.
inline constexpr text::References deleted_references = text::References::keep_comments;

/// Gives each inserted bookmark a fresh id, and removes the original bookmarks whose names they bear.
void settle_bookmarks(Document& doc, revisions::Metadata& metadata);

/// Has accepting all changes leave each note reference and comment anchor of both documents once: drops the
/// inserted copy of one that was kept, and inserts again one that was deleted with its neighbours.
void settle_references(const Context& context, revisions::Metadata& metadata);

/// Refuses unless every change can be accepted and rejected, which one that holds a form field cannot.
void check_resolvable(const Document& doc);

}  // namespace tavix::compare
