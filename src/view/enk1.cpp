/*
 * Defines the plan window's global pointer, null at start, and its constructor.
 */
#include "view/enk1.h"

TXYZForm *XYZForm = nullptr;

TXYZForm::TXYZForm(QWidget *parent) : QDialog(parent) {}
