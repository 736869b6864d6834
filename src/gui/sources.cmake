# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# kolmo_gui: the windows and what only they use (QtWidgets, QtPrintSupport,
# QtNetwork for the instance marker), on kolmo_core.
list(APPEND KOLMO_GUI_SOURCES
  src/gui/MainWindow.cpp src/gui/MainWindow.h
  src/gui/AboutBox.cpp src/gui/AboutBox.h
  src/gui/ConversionWindow.cpp src/gui/ConversionWindow.h
  src/gui/CadExportDialog.cpp src/gui/CadExportDialog.h
  src/gui/PlanView.cpp src/gui/PlanView.h src/gui/PlanViewLayout.cpp src/gui/PlanViewNavigation.cpp
  src/gui/PlanViewSurface.cpp
  src/gui/PaintBox.cpp src/gui/PaintBox.h
  src/gui/PlanSurface.cpp src/gui/PlanSurface.h src/gui/SurfaceDialog.cpp src/gui/SurfaceDialog.h
  src/gui/BackgroundWork.cpp src/gui/BackgroundWork.h
  src/gui/PlanPointerMode.h
  src/gui/PrintFrameHost.h
  src/gui/PrintFrameMode.cpp src/gui/PrintFrameMode.h
  src/gui/LayersDialog.cpp src/gui/LayersDialog.h src/gui/LayersDialog.ui
  src/gui/ColourChoices.cpp src/gui/ColourChoices.h
  src/gui/PrintJob.cpp src/gui/PrintJob.h
  src/gui/PrintWorker.cpp src/gui/PrintWorker.h
  src/gui/Printouts.cpp src/gui/Printouts.h
  src/gui/Dialogs.cpp src/gui/Dialogs.h
  src/gui/Resources.cpp src/gui/Resources.h
  src/gui/Help.cpp src/gui/Help.h
  src/gui/InstanceMarker.cpp src/gui/InstanceMarker.h
  src/gui/Startup.cpp src/gui/Startup.h
  src/gui/QtTranslation.cpp src/gui/QtTranslation.h
)
