#pragma once

#include <QLineEdit>

// The table window's find field: Escape empties it, Down and Enter hand
// the keyboard to the table (leaveRequested).
class FindField : public QLineEdit {
    Q_OBJECT
public:
    explicit FindField(QWidget* parent = nullptr);

signals:
    void leaveRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
