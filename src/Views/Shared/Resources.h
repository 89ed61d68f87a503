#pragma once

// Registers the bundled resources (icons, sounds, product data); call once before anything reads them.
void initQuillResources();
