/*
 * Lays out a fixed 303 by 85 box, centres it when it is first shown and filters the keys that
 * could dismiss it. The button's click runs accept(), which ends a modal run of the box. The
 * global pointer starts null and is not assigned here, so code that opens the box has to test it.
 */
#include "app/About.h"

#include "app/Resources.h"
#include "app/Version.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

TFormAbout *FormAbout = nullptr;

TFormAbout::TFormAbout(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Stays ahead of the picture load below: a ":/" path resolves only among resources already
    // registered.
    registerResources();
    setObjectName(QStringLiteral("FormAbout"));
    setFixedSize(303, 85);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    // Button-face background, like the button on it.
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    Panel1->setGeometry(0, 0, 303, 85);

    BitBtn2 = new QPushButton(scalableIcon(QStringLiteral("icons/ok-tick")), QStringLiteral("Tamam"), Panel1);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(120, 56, 75, 25);
    BitBtn2->setDefault(true);
    BitBtn2->setAutoDefault(true);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 305, 49);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(QPixmap(QStringLiteral(":/images/about.png")));
    // The label was created after the button and so stacks above it. They do not overlap at these
    // sizes (label rows 0 to 48, button from 56); raising keeps the button clickable if either
    // grows.
    BitBtn2->raise();
    BitBtn2->setFocus();
    // The version, without changing the box's picture.
    setToolTip(QStringLiteral("Kolmo " KOLMO_VERSION));
}

void TFormAbout::showEvent(QShowEvent *event)
{
    // Only the first showing centres the box, later ones keep its place. On a free area of 1920 by
    // 1080 at the origin, the top left corner lands at (808, 497).
    if (!m_placed) {
        m_placed = true;
        if (const QScreen *screen = this->screen()) {
            QRect frame(QPoint(), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
    BitBtn2->setFocus();
}

void TFormAbout::keyPressEvent(QKeyEvent *event)
{
    // Without a caption there is no close box either: only "Tamam" closes
    // the box, so Escape does nothing.
    if (event->key() == Qt::Key_Escape) {
        // Returning here keeps the key from QDialog::keyPressEvent, which would call reject().
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
