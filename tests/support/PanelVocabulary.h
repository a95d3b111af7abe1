#pragma once

class DbConnection;

// A new database holds no panel vocabulary, so every panel text reads
// "%UNDEFINED%" and none can be typed. Tests that are not about that load
// this small one, as a dealer loads the real one: for the panels' shared type 13,
// revision 1, both the keypad display words (type 1) and the spoken words
// (type 2), each with the blank word (1, its trailing space only), FRONT
// (10), DOOR (11) and the special token NAME (20).
namespace PanelVocabulary
{
// Replaces whatever tblText holds by the words above.
void load(DbConnection &connection);
// Empties tblText, as a new database ships it.
void clear(DbConnection &connection);
} // namespace PanelVocabulary
