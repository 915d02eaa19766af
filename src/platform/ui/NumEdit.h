#pragma once

#include <QLineEdit>

#include <functional>

// A numeric edit box: digits only, a minus key flips the sign, the decimal separator only
// when the box has decimals (else a beep). The whole text is selected when it gets the
// focus; without the focus the value shows with thousands separators unless they are off.
// Its exit handler runs when the user leaves it for another control of the window; a
// handler that refuses (throws) gets the focus back to the box.
class NumEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit NumEdit(QWidget *parent = nullptr);

    double value() const;
    void setValue(double value);
    void setDecimals(int decimals);
    void setThousandsSeparator(bool shown);

    std::function<void()> onEnter;
    std::function<void()> onExit;
    // Sees each key before the box; true when it handled it.
    std::function<bool(QKeyEvent *)> onKeyDown;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showValue(bool editing);
    double typedValue() const;

    double m_value = 0;
    int m_decimals = 0;
    bool m_thousandsSeparator = true;
};
