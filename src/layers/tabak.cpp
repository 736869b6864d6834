/*
 * Defines the layers dialog's global pointer, null at start, and its constructor.
 */
#include "layers/tabak.h"

Tlayerfrm *layerfrm = nullptr;

Tlayerfrm::Tlayerfrm(QWidget *parent) : QDialog(parent) {}
