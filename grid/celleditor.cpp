#include "grid/celleditor.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QValidator>

namespace {

// Judges only what an edit inserts: the part of the new text between what
// it shares with the old text at both ends. A cell that already holds a
// refused character can still be edited around it. Refused characters are
// taken out of what is inserted, the rest goes in, and the editor reports
// what it left out.
class InsertionFilter : public QValidator {
public:
    explicit InsertionFilter(CellEditor* editor)
        : QValidator(editor)
        , m_editor(editor)
    {
    }

    State validate(QString& input, int& cursor) const override
    {
        const QString& before = m_editor->acceptedText();
        qsizetype prefix = 0;
        const qsizetype shortest = qMin(before.size(), input.size());
        while (prefix < shortest && before[prefix] == input[prefix])
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < shortest - prefix
            && before[before.size() - 1 - suffix] == input[input.size() - 1 - suffix])
            ++suffix;
        QString refused;
        QString kept = input.left(prefix);
        const int cursorBefore = cursor;
        for (qsizetype i = prefix; i < input.size() - suffix; ++i) {
            if (m_editor->accepts(input[i])) {
                kept += input[i];
            } else {
                refused += input[i];
                if (i < cursorBefore)
                    --cursor;
            }
        }
        if (refused.isEmpty())
            return Acceptable;
        kept += input.right(suffix);
        input = kept;
        m_editor->reportRefused(refused);
        return Acceptable;
    }

private:
    CellEditor* m_editor;
};

} // namespace

CellEditor::CellEditor(const QString& original, int maxLength, CharFilter accept, QWidget* parent)
    : QLineEdit(parent)
    , m_original(original)
    , m_reported(original)
    , m_accept(std::move(accept))
{
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { m_accepted = text; });
    setFrame(false);
    const int limit = maxLength > 0 ? maxLength : 32767;
    setMaxLength(int(qMax<qsizetype>(limit, original.size())));
    setValidator(new InsertionFilter(this));
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::changed, this, &CellEditor::clipboardChanged);
}

void CellEditor::reportRefused(const QString& refused)
{
    if (onRefused)
        onRefused(refused);
}

void CellEditor::setCellText(const QString& text)
{
    // QLineEdit undoes a refused edit only when the text before it was
    // acceptable, so the text set here must count as acceptable.
    m_accepted = text;
    setText(text);
}

namespace {

// Events in which QLineEdit pastes: the paste keys, and the release of the
// middle button, which pastes the selection where the system has one (the
// editor's menu is watched on its own).
bool mayPaste(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        return static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste);
    case QEvent::MouseButtonRelease:
        return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
    default:
        return false;
    }
}

} // namespace

bool CellEditor::event(QEvent* event)
{
    if (m_inOwnEvent)
        return QLineEdit::event(event);
    const QPointer<CellEditor> self(this);
    const bool pasting = mayPaste(event);
    const QString before = pasting ? text() : QString();
    m_inOwnEvent = true;
    const bool handled = QLineEdit::event(event);
    if (!self)
        return handled;
    m_inOwnEvent = false;
    if (pasting)
        reportPaste(before);
    return handled;
}

void CellEditor::reportPaste(const QString& before)
{
    // The paste may have ended the edit already, and been told with it.
    if (text() != before && takeChange() && onPasted)
        onPasted();
}

void CellEditor::contextMenuEvent(QContextMenuEvent* event)
{
    // Qt's own menu, run inside this event rather than after it, so that its
    // copy and cut are seen as the editor's.
    const QPointer<CellEditor> self(this);
    const QString before = text();
    QPointer<QMenu> menu = createStandardContextMenu();
    menu->exec(event->globalPos());
    delete menu;
    if (self)
        reportPaste(before);
}

void CellEditor::clipboardChanged(QClipboard::Mode mode)
{
    // The editor copies its selected text, and the clipboard reports the
    // change before the copy returns. A change at any other time is not the
    // editor's, nor is the handler's own.
    if (!m_inOwnEvent || m_reporting || !onCopied)
        return;
    const QString copied = QGuiApplication::clipboard()->text(mode);
    if (copied.isEmpty() || copied != selectedText())
        return;
    m_reporting = true;
    onCopied(copied, mode);
    m_reporting = false;
}
