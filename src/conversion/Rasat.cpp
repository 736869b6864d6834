#include "conversion/Rasat.h"

TFormRasat *FormRasat = nullptr;

TFormRasat::TFormRasat(QWidget *parent) : QDialog(parent) {}
