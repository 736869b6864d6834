list(APPEND KOLMO_CORE_SOURCES
  src/layers/LayerTable.cpp src/layers/LayerTable.h
)
list(APPEND KOLMO_GUI_SOURCES
  src/layers/tabak.cpp src/layers/tabak.h src/layers/tabak.ui
)
