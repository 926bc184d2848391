/*
 * Gives the label a bold copy of its own font.
 */
#include "labelbold.h"

LabelBold::LabelBold(QWidget *parent) : QLabel(parent), m_font(font())
{
    m_font.setBold(true);
    setFont(m_font);
}
