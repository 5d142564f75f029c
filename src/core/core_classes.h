#pragma once
// Registers every component class of the core framework by name, so content files can name
// them in a program whose code never mentions them (a static library keeps only the object
// files a program refers to). Safe to call more than once.
void RegisterCoreClasses();
