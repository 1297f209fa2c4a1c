/*
 * Drives the search that the log view owns. A change of the text or of the case switch sets its
 * query anew and starts a zero-interval timer, which scans the store slice by slice between other
 * events. Each slice refreshes the count and may move the view to a first match; the timer stops
 * once the store is scanned, and new log content starts it again while the bar is visible. Whoever
 * sets the query here calls the view's searchChanged() right after it.
 */
#include "window/log/findbar.h"

#include "window/log/logview.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>

namespace
{
// Well under a frame, so that typing and the stream both go on while a full log is scanned.
constexpr std::chrono::microseconds kSlice{4000};
const QString kNoMatch = QStringLiteral("Нет совпадений");
const QColor kNoMatchBase(0xf9, 0xd6, 0xd5);

QToolButton* addButton(QWidget* parent, QLayout* layout, const QString& text, const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    layout->addWidget(button);
    return button;
}
} // namespace

FindBar::FindBar(LogView& view, QWidget* parent) : QWidget(parent), view_(view)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    query_ = new QLineEdit(this);
    query_->setObjectName(QStringLiteral("findQuery"));
    query_->setPlaceholderText(QStringLiteral("Найти в логе"));
    query_->installEventFilter(this);
    // Taken before any marking, as markNoMatch() builds on it each time.
    queryPalette_ = query_->palette();
    layout->addWidget(query_, 1);
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("findCount"));
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fitCount();
    layout->addWidget(count_);
    QToolButton* previous =
        addButton(this, layout, QStringLiteral("▲"), QStringLiteral("Предыдущее (Shift+F3)"));
    QToolButton* next =
        addButton(this, layout, QStringLiteral("▼"), QStringLiteral("Следующее (F3)"));
    matchCase_ = new QCheckBox(QStringLiteral("Аа"), this);
    matchCase_->setObjectName(QStringLiteral("findMatchCase"));
    matchCase_->setToolTip(QStringLiteral("Учитывать регистр"));
    layout->addWidget(matchCase_);
    QToolButton* closer =
        addButton(this, layout, QStringLiteral("✕"), QStringLiteral("Закрыть (Esc)"));

    connect(query_, &QLineEdit::textChanged, this, &FindBar::queryChanged);
    connect(matchCase_, &QCheckBox::toggled, this, &FindBar::queryChanged);
    connect(previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(closer, &QToolButton::clicked, this, &FindBar::close);
    connect(&view_, &LogView::logChanged, this, &FindBar::logChanged);
    connect(&view_, &LogView::fontSizeChanged, this, &FindBar::followFontSize);
    scanTimer_.setInterval(0);
    connect(&scanTimer_, &QTimer::timeout, this, &FindBar::scanSlice);
    // Hidden explicitly, so that showing the parent does not show the bar: only open() does.
    hide();
}

void FindBar::fitCount()
{
    // Room for the usual counts from the start, so the query field does not shrink as it grows.
    const QString widestUsual =
        QStringLiteral("%1 из %1…").arg(QLocale(QLocale::Russian).toString(9'999'999));
    // The one arg() fills both places, which leaves room for seven digits on either side. This is
    // only a minimum: a longer count still widens the label.
    count_->setMinimumWidth(std::max(count_->fontMetrics().horizontalAdvance(widestUsual),
                                     count_->fontMetrics().horizontalAdvance(kNoMatch)));
}

void FindBar::followFontSize(int points)
{
    // The window's font grown or shrunk as much as the log's.
    QFont font = QApplication::font(this);
    // Scaled from the application's font rather than the bar's current one, so that repeated
    // changes do not add up. Multiplying first keeps the division in floating point.
    font.setPointSizeF(font.pointSizeF() * points / LogLook::kStandardPoints);
    setFont(font);
    fitCount();
}

void FindBar::open()
{
    if (!view_.selection().isEmpty())
        query_->setText(view_.selection().firstLine(view_.store()));
    show();
    query_->setFocus();
    query_->selectAll();
    // setText() signals only when the text differs, and close() has emptied the search's query, so
    // opening with the same text again depends on this call.
    queryChanged();
}

void FindBar::close()
{
    hide();
    scanTimer_.stop();
    // Only the search loses its query; the field keeps its text for the next open().
    view_.search().setQuery({}, false);
    view_.searchChanged();
    emit closed();
}

void FindBar::queryChanged()
{
    view_.search().setQuery(query_->text(), matchCase_->isChecked());
    view_.searchChanged();
    scanTimer_.start();
    updateCount();
}

void FindBar::scanSlice()
{
    LogSearch& search = view_.search();
    const bool complete = search.scan(view_.store(), kSlice);
    // As the user types, the view goes to the first match from where it shows, once one is known
    // without scanning on the spot.
    const LogPosition start = view_.searchStart();
    // A match the view already stands on is left alone, so later slices do not pull the user away
    // from it. Otherwise, with 5 matches found, an index of 3 for start means one lies ahead and
    // the view can go there; an index of 5 means all of them lie before it, and the jump waits for
    // a later slice or for the end of the scan.
    if (!view_.currentMatch() && search.count() > 0 &&
        (complete || search.indexOf(start) < search.count()))
        findNext();
    if (complete)
        scanTimer_.stop();
    updateCount();
}

void FindBar::logChanged()
{
    // A hidden bar keeps its query but counts nothing; open() counts afresh.
    if (!isVisible())
        return;
    // A timer already running is left to fire, as start() would begin its wait again.
    if (view_.search().isActive() && !scanTimer_.isActive())
        scanTimer_.start();
    updateCount();
}

void FindBar::findNext()
{
    const std::optional<LogPosition> current = view_.currentMatch();
    const LogPosition start = view_.searchStart();
    // next() looks beyond the position it is given, so without a current match it is handed one
    // column less, or a match right at the start would be passed over: start column 0 gives -1.
    const LogPosition from = current ? *current : LogPosition{start.line, start.column - 1};
    view_.showMatch(view_.search().next(view_.store(), from));
    updateCount();
}

void FindBar::findPrevious()
{
    const std::optional<LogPosition> current = view_.currentMatch();
    // Here the start goes in unshifted, as a match that begins right there is not a previous one.
    view_.showMatch(view_.search().previous(view_.store(), current.value_or(view_.searchStart())));
    updateCount();
}

void FindBar::updateCount()
{
    const LogSearch& search = view_.search();
    const bool complete = search.isComplete(view_.store());
    // Nothing is called missing before the whole store is scanned: until then a query without
    // matches shows "– из 0…".
    markNoMatch(!query_->text().isEmpty() && complete && search.count() == 0);
    if (query_->text().isEmpty()) {
        count_->clear();
        return;
    }
    if (complete && search.count() == 0) {
        count_->setText(kNoMatch);
        return;
    }
    const std::optional<LogPosition> current = view_.currentMatch();
    const QLocale russian(QLocale::Russian);
    // indexOf() counts from 0 and the label from 1: the third of 17 has index 2 and reads "3 из
    // 17", with "…" after it while the scan goes on.
    const QString index =
        current ? russian.toString(qulonglong(search.indexOf(*current) + 1)) : QStringLiteral("–");
    count_->setText(QStringLiteral("%1 из %2%3")
                        .arg(index, russian.toString(qulonglong(search.count())))
                        .arg(complete ? QString() : QStringLiteral("…")));
}

void FindBar::markNoMatch(bool marked)
{
    // Starts from the stored palette, so unmarking is just setting it back unchanged.
    QPalette palette = queryPalette_;
    if (marked)
        palette.setColor(QPalette::Base, kNoMatchBase);
    query_->setPalette(palette);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees keys before the query field does; returning true below keeps them from it,
    // while other keys go on to edit the text.
    if (watched != query_ || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool shift = key->modifiers().testFlag(Qt::ShiftModifier);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F3:
        shift ? findPrevious() : findNext();
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}
