list(APPEND KOLMO_GUI_SOURCES
  src/gui/MainWindow.cpp src/gui/MainWindow.h
  src/gui/AboutBox.cpp src/gui/AboutBox.h
  src/gui/ConversionWindow.cpp src/gui/ConversionWindow.h
  src/gui/PlanView.cpp src/gui/PlanView.h src/gui/PlanViewLayout.cpp src/gui/PlanViewNavigation.cpp
  src/gui/PrintFrameMode.cpp src/gui/PrintFrameMode.h
  src/gui/LayersDialog.cpp src/gui/LayersDialog.h src/gui/LayersDialog.ui
)
