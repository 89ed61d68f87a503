// Anchor source for precompiled-header base targets.
