/*
 * Presents a cCartPad as a three-column list with a cart entry box beneath. The pad holds the
 * data: each change it signals goes through padChanged to refresh, which draws from Carts and
 * CurrentIndex. m_shown and m_shownCurrent remember what was drawn, so carts added at the end only
 * append rows. AddItem with showNow false sets m_updating, so the pad's change signals are ignored
 * until EndUpdate redraws once. Store and players are handed to the pad together whenever either
 * is set, and the store supplies each row's title.
 */
#include "uPad.h"

#include "CartEntry.h"
#include "IPlayoutAudio.h"
#include "cCartPad.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

uPad::uPad(cCartPad& pad, QWidget* parent) : QWidget(parent), m_pad(pad) {
    // The widgets are built before the pad's signals are connected and refresh runs, because
    // refresh fills m_list.
    buildWidgets();
    connect(&m_pad, &cCartPad::Changed, this, &uPad::padChanged);
    connect(&m_pad, &cCartPad::Started, this, &uPad::ShowWindowWhileRunning);
    connect(&m_pad, &cCartPad::Closed, this, [this] { window()->hide(); });
    refresh();
}

uPad::~uPad() = default;

void uPad::buildWidgets() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lvwPad"));
    m_list->setHeaderLabels({QStringLiteral("#"), tr("Cart"), tr("Title")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnWidth(ColumnPosition, 36);
    m_list->setColumnWidth(ColumnCart, 60);
    layout->addWidget(m_list, 1);

    auto* row = new QHBoxLayout;
    m_cartBox = new QLineEdit(this);
    m_cartBox->setObjectName(QStringLiteral("txtCart"));
    m_cartBox->setPlaceholderText(tr("Cart"));
    m_selectCart = new QToolButton(this);
    m_selectCart->setObjectName(QStringLiteral("cmdSelectCart"));
    m_selectCart->setText(QStringLiteral("..."));
    m_selectCart->setToolTip(tr("Find a cart"));
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("cmdAdd"));
    m_add->setText(tr("&Add"));
    row->addWidget(m_cartBox, 1);
    row->addWidget(m_selectCart);
    row->addWidget(m_add);
    layout->addLayout(row);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    connect(m_cartBox, &QLineEdit::returnPressed, this, &uPad::AddCartOfBox);
    connect(m_add, &QToolButton::clicked, this, &uPad::AddCartOfBox);
    connect(m_selectCart, &QToolButton::clicked, this,
            [this] { emit SelectCartRequest(CartText()); });
}

void uPad::ShowWindowWhileRunning() {
    if (!m_pad.Running() || window()->isVisible())
        return;
    // The pad comes up beside whatever the operator is doing, without taking the keyboard.
    window()->setAttribute(Qt::WA_ShowWithoutActivating);
    window()->show();
}

void uPad::SetItemStore(IPlayoutAudio* store) {
    m_store = store;
    m_pad.SetEngine(m_players, m_store);
    refresh();
}

void uPad::SetPlayers(IPlayers* players) {
    m_players = players;
    m_pad.SetEngine(m_players, m_store);
}

bool uPad::AddItem(const HDItemPtr& item, bool showNow) {
    if (!item)
        return false;
    // Each call sets the flag from its own showNow, so a last call with showNow true also ends a
    // run of silent additions.
    m_updating = !showNow;
    const bool added = m_pad.AddItem(item->Reference());
    if (showNow)
        refresh();
    return added;
}

void uPad::EndUpdate() {
    m_updating = false;
    refresh();
}

void uPad::ShowLastItem() {
    if (const int rows = m_list->topLevelItemCount(); rows > 0)
        m_list->scrollToItem(m_list->topLevelItem(rows - 1));
}

QString uPad::CartText() const {
    return m_cartBox->text().trimmed();
}

void uPad::SetCartText(const QString& cart) {
    m_cartBox->setText(cart);
}

bool uPad::AddCartOfBox() {
    const QString cart = CartText();
    if (cart.isEmpty())
        return false;
    if (!m_pad.AddItem(cart)) {
        // The reason is picked in order: a pad with no room, then the store's own refusal, then
        // the lack of a store. An empty refusal falls back to a general one.
        QString why = m_pad.Room() <= 0 ? tr("the pad is full")
                      : m_store         ? CartEntry::Refusal(m_store, cart)
                                        : tr("there is no cart store");
        if (why.isEmpty())
            why = tr("the pad does not take it");
        m_status->setText(tr("Cart %1 cannot go on the pad: %2.").arg(cart, why));
        return false;
    }
    m_status->clear();
    m_cartBox->clear();
    ShowLastItem();
    return true;
}

void uPad::padChanged() {
    if (!m_updating)
        refresh();
}

// Carts added at the end add their rows alone: a pad of thousands of carts, filled from the
// browser a slice at a time, is not drawn anew for each slice.
void uPad::refresh() {
    const QStringList& carts = m_pad.Carts();
    // -1 while the pad is not running, so no row is marked.
    const int current = m_pad.Running() ? m_pad.CurrentIndex() : -1;
    // Titles come from the store's listing, each cart found there by itself: no audio file is
    // opened and no other cart looked at to draw the pad.
    if (m_store)
        m_store->ListingVersion(); // the listing as the catalogue stands now
    // Rows are only appended when the marked cart is unchanged and the drawn carts are a prefix of
    // the pad's. Shown [A, B] with carts [A, B, C] adds just the row for C, numbered 3. Any
    // removal, reordering or change of the playing cart clears the list and rebuilds it.
    const bool appended = current == m_shownCurrent && m_shown.size() <= carts.size() &&
                          std::equal(m_shown.cbegin(), m_shown.cend(), carts.cbegin());
    if (!appended)
        m_list->clear();
    const int from = appended ? int(m_shown.size()) : 0;
    QList<QTreeWidgetItem*> rows;
    rows.reserve(carts.size() - from);
    for (int i = from; i < carts.size(); ++i)
        rows.append(row(i, i == current));
    m_list->addTopLevelItems(rows);
    m_shown = carts;
    m_shownCurrent = current;
}

QTreeWidgetItem* uPad::row(int index, bool current) const {
    const QString& cart = m_pad.Carts()[index];
    // With no store, or a cart the store does not hold, the title is empty.
    const int position = m_store ? m_store->PositionOf(cart) : -1;
    const QString title = position < 0 ? QString() : m_store->CartAt(position).Title;
    auto* item = new QTreeWidgetItem(
        {(current ? QStringLiteral("> ") : QString()) + QString::number(index + 1), cart, title});
    if (current) {
        QFont bold = item->font(ColumnTitle);
        bold.setBold(true);
        for (int column = ColumnPosition; column <= ColumnTitle; ++column)
            item->setFont(column, bold);
    }
    return item;
}

QStringList uPad::ShownCarts() const {
    QStringList carts;
    // Reads back the cart column, so it gives the drawn rows, which can lag behind the pad while
    // m_updating is set.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        carts.append(m_list->topLevelItem(i)->text(ColumnCart));
    return carts;
}
