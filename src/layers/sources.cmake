list(APPEND KOLMO_CORE_SOURCES
)
list(APPEND KOLMO_GUI_SOURCES
  src/layers/tabak.cpp src/layers/tabak.h
)
