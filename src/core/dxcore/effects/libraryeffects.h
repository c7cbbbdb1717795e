#pragma once

// Installs what the render engine needs from the library effects: the effect builder's blur
// case draws through gaussianBlur. Called once at start-up (and by tests), before any draw.
void setUpLibraryEffects();
