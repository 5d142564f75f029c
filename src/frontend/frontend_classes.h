#pragma once
// Registers every component and data asset class of the front end by name, so content files
// can name them in a program whose code never mentions them. Safe to call more than once.
void RegisterFrontendClasses();
