#pragma once
// Registers every component class of the store and online services by name, so content
// files can name them in a program whose code never mentions them. Safe to call more than once.
void RegisterStoreClasses();
