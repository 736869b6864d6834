list(APPEND KOLMO_CORE_SOURCES
  src/view/Viewport.cpp src/view/Viewport.h
  src/view/PlotRecords.cpp src/view/PlotRecords.h
  src/view/ElevationEstimate.cpp src/view/ElevationEstimate.h
  src/view/PlotPainter.cpp src/view/PlotPainter.h
  src/view/PlotCache.cpp src/view/PlotCache.h
)
list(APPEND KOLMO_GUI_SOURCES
  src/view/PaintBox.cpp src/view/PaintBox.h
  src/view/PlanPointerMode.h
)
