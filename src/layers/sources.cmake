list(APPEND KOLMO_CORE_SOURCES
  src/layers/LayerTable.cpp src/layers/LayerTable.h
)
