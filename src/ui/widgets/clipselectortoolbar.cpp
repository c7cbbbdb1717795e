/*
 * A PageToolbar in its Title mode; no behaviour is added here.
 */
#include "ui/widgets/clipselectortoolbar.h"

ClipSelectorToolbar::ClipSelectorToolbar(QWidget *parent) : PageToolbar(PageToolbar::Title, parent)
{}

ClipSelectorToolbar::~ClipSelectorToolbar() = default;
