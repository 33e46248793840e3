#pragma once
class QComboBox;

// The selector keeps room for its longest entry, in whichever language it shows.
void fitToLongestEntry(QComboBox *box);
