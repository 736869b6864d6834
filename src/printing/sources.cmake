list(APPEND KOLMO_CORE_SOURCES
  src/printing/PageGeometry.cpp src/printing/PageGeometry.h
  src/printing/PrintText.cpp src/printing/PrintText.h
  src/printing/SummaryPrint.cpp src/printing/SummaryPrint.h
  src/printing/FramePrint.cpp src/printing/FramePrint.h
)
list(APPEND KOLMO_GUI_SOURCES
  src/printing/PrintJob.cpp src/printing/PrintJob.h
  src/printing/Printouts.cpp src/printing/Printouts.h
)
