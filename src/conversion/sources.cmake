list(APPEND KOLMO_CORE_SOURCES
  src/conversion/RecordFormats.cpp src/conversion/RecordFormats.h
  src/conversion/TextFile.cpp src/conversion/TextFile.h
  src/conversion/DxfStream.cpp src/conversion/DxfStream.h
  src/conversion/CadDrawing.cpp src/conversion/CadDrawing.h
  src/conversion/RecordListModel.cpp src/conversion/RecordListModel.h
)
list(APPEND KOLMO_GUI_SOURCES
  src/conversion/CadExportDialog.cpp src/conversion/CadExportDialog.h
)
