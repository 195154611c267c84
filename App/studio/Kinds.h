#pragma once
// The display names of the service's output kinds ("video", "music", "social", …), a long name
// and a short badge text, in the interface language in force at each call. Pure functions
// with no state; any thread.
//
// QML reaches them through the `Kinds` singleton of Tamsor.Studio: `Kinds.name(kind)` and
// `Kinds.short(kind)`. "short" is a keyword in C++ and cannot name a QML function either, so
// the singleton is a plain script object over these two (see Kinds.cpp); `shortName` here.
#include <QString>

namespace Kinds {
// The long name: "Video", "Image", "Song", "Posts and ads", "Plan", "Website", "Email", and
// "Writing" for every other kind. Kinds compare exactly ("Video" is not "video").
[[nodiscard]] QString name(const QString &kind);
// The badge text: "Post", "Plan", "Code" for their kinds, else the long name.
[[nodiscard]] QString shortName(const QString &kind);
} // namespace Kinds
