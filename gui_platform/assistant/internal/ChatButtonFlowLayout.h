#pragma once
// A row of buttons that wraps: its items stand left to right at their preferred widths and
// go on to a further line where the width runs out. A narrow panel (the assistant's dock at
// its minimum width) asks no more width than its widest button, and the lines it then needs
// come from heightForWidth, which the panel's vertical box layout honours.

#include <QLayout>
#include <QList>

class QLayoutItem;

class ChatButtonFlowLayout : public QLayout
{
public:
    explicit ChatButtonFlowLayout(int spacing = 6);
    ~ChatButtonFlowLayout() override;

    ChatButtonFlowLayout(const ChatButtonFlowLayout&) = delete;
    ChatButtonFlowLayout& operator=(const ChatButtonFlowLayout&) = delete;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int spacing() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in the rectangle's width (only measuring when place is false) and
    // returns the height used.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> m_items;
    int m_spacing;
};
