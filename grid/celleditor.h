#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <functional>
#include <utility>

// The in-place editor of a grid cell. It remembers the text the cell had
// when the edit began, for Escape, and leaves out of what is typed or
// pasted every character its filter rejects, inserting the rest and
// reporting what it left out (onRefused). It never shortens the text it was
// opened with, only refuses to grow past its limit.
//
// Whatever the editor itself puts on the clipboard (its copy and cut, from
// the keyboard or its menu) or in the primary selection (where the system
// has one, selecting text puts it there) is reported right after, while
// nothing else has run yet: onCopied may then replace it or take it off.
class CellEditor : public QLineEdit {
    Q_OBJECT
public:
    using CharFilter = std::function<bool(QChar)>;

    CellEditor(const QString& original, int maxLength, CharFilter accept, QWidget* parent = nullptr);

    const QString& original() const { return m_original; }
    void restoreOriginal() { setCellText(m_original); }

    // Puts the cell's text in the editor. Only what the user types or pastes
    // is filtered: a text set here is taken as it is.
    void setCellText(const QString& text);

    // The text the editor held before the change being validated.
    const QString& acceptedText() const { return m_accepted; }
    bool accepts(QChar c) const { return !m_accept || m_accept(c); }

    std::function<void(const QString& text, QClipboard::Mode mode)> onCopied;
    // Called with the characters an insertion left out, in their order.
    std::function<void(const QString& refused)> onRefused;
    void reportRefused(const QString& refused);

    // Called right after a paste changed the text (the paste keys, the
    // middle button's paste of the selection, or any item of the editor's
    // menu that changed it): a change made whole at once, not typed.
    std::function<void()> onPasted;

    // Whether the text differs from the last one reported as a change (at
    // first, the one the edit began with); the text is then the one
    // reported.
    bool takeChange() { return text() != std::exchange(m_reported, text()); }
    // True the first time only: the edit's end is reported once.
    bool markEnded() { return !std::exchange(m_ended, true); }

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void clipboardChanged(QClipboard::Mode mode);
    void reportPaste(const QString& before);

    QString m_original;
    QString m_reported;
    QString m_accepted;
    CharFilter m_accept;
    // Inside one of the editor's own events: a change of the clipboard now
    // is the editor's doing.
    bool m_inOwnEvent = false;
    bool m_reporting = false;
    bool m_ended = false;
};
