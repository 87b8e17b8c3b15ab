#pragma once

#include <QString>

// Find as you type: whether a description holds the text typed in the find
// field, letter case and accents aside ("banque" finds "Banque Été", "ete"
// finds "Été", "oe" finds "Œuvre"). An empty text finds every description.
bool FindMatches(const QString& description, const QString& text);

// The form both sides are compared in: accents taken off, ligatures and
// "ß" spelt out, case folded.
QString FoldForFind(const QString& text);
