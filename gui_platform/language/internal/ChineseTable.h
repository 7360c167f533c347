#pragma once
// The English-to-Chinese table as rows in their order of insertion. A key inserted again
// later replaces the earlier Chinese text, so the table holds fewer keys than rows. Both
// texts are UTF-8; placeholders ("%1") stay for the caller's arguments.

struct ChineseTableRow
{
    const char* english;
    const char* chinese;
};

struct ChineseTableBlock
{
    const ChineseTableRow* rows;
    int count;
};

// Names, commands, dialogs, the assistant panel, collision and assembly texts.
ChineseTableBlock ChineseTableFirstBlock();
// Assembly constraints, scripts and the Python console, analyses, shape information and import.
ChineseTableBlock ChineseTableSecondBlock();
