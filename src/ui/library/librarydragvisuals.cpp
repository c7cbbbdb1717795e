/*
 * Keeps the one registered visualiser in a file-local pointer; a visualiser being destroyed clears
 * it only if it is the registered one.
 */
#include "ui/library/librarydragvisuals.h"

namespace {

LibraryDragVisuals *g_visuals = nullptr;

} // namespace

LibraryDragVisuals::~LibraryDragVisuals()
{
    if (g_visuals == this)
        g_visuals = nullptr;
}

LibraryDragVisuals *LibraryDragVisuals::instance()
{
    return g_visuals;
}

void LibraryDragVisuals::setInstance(LibraryDragVisuals *visuals)
{
    g_visuals = visuals;
}
