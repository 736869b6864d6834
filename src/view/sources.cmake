list(APPEND KOLMO_CORE_SOURCES
)
list(APPEND KOLMO_GUI_SOURCES
  src/view/enk1.cpp src/view/enk1.h
)
