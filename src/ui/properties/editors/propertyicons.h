#pragma once

// The icons of the property editors live in their own resource file of this static library;
// it is registered on first use.
namespace PropertyIcons {

void ensureLoaded();

} // namespace PropertyIcons
