# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
# kolmo_core: everything that needs no widgets (QtCore, and QtGui for the
# painter that draws on screen, printer and test images). Nothing here may
# include a QtWidgets header; the library does not link QtWidgets.
list(APPEND KOLMO_CORE_SOURCES
  src/core/KolmoError.h
  src/core/app/CommandLine.cpp src/core/app/CommandLine.h
  src/core/files/OutputFiles.h
  src/core/files/FileSteps.cpp src/core/files/FileSteps.h
  src/core/files/SignalCleanup.cpp src/core/files/SignalCleanup.h
  src/core/files/OutputTarget.cpp
  src/core/files/StagedFile.cpp src/core/files/StagedFilePrivate.h
  src/core/files/Placement.cpp
  src/core/files/Journal.cpp src/core/files/Journal.h
  src/core/files/PlacementRecovery.cpp src/core/files/PlacementRecovery.h
  src/core/records/TextFields.cpp src/core/records/TextFields.h
  src/core/settings/SettingsFile.cpp src/core/settings/SettingsFile.h
  src/core/settings/SettingsStore.cpp src/core/settings/SettingsStore.h
  src/core/records/NumberRules.cpp src/core/records/NumberRules.h
  src/core/records/RecordFormats.cpp src/core/records/RecordFormats.h
  src/core/app/NumberEntry.cpp src/core/app/NumberEntry.h
  src/core/records/TextFile.cpp src/core/records/TextFile.h
  src/core/drawing/DxfStream.cpp src/core/drawing/DxfStream.h
  src/core/drawing/CadGroups.cpp src/core/drawing/CadGroups.h
  src/core/drawing/CadDrawing.cpp src/core/drawing/CadDrawing.h src/core/drawing/CadEntityList.h
  src/core/drawing/CadDrawingOptions.cpp src/core/drawing/CadDrawingOptions.h
  src/core/records/RecordStore.cpp src/core/records/RecordStore.h
  src/core/records/RecordListModel.cpp src/core/records/RecordListModel.h
  src/core/layers/LayerTable.cpp src/core/layers/LayerTable.h
  src/core/printing/PageGeometry.cpp src/core/printing/PageGeometry.h
  src/core/printing/PrintText.cpp src/core/printing/PrintText.h
  src/core/printing/SummaryPrint.cpp src/core/printing/SummaryPrint.h
  src/core/printing/FramePrint.cpp src/core/printing/FramePrint.h
  src/core/printing/FrameSurface.cpp src/core/printing/FrameSurface.h
  src/core/printing/PrintSettings.h src/core/printing/PrintProgress.h
  src/core/app/OpenConversion.h
  src/core/app/SaveProposal.cpp src/core/app/SaveProposal.h
  src/core/app/WindowPlacement.cpp src/core/app/WindowPlacement.h
  src/core/app/FileTypeNames.cpp src/core/app/FileTypeNames.h
  src/core/view/Viewport.cpp src/core/view/Viewport.h
  src/core/view/PlotRecords.cpp src/core/view/PlotRecords.h
  src/core/view/ElevationEstimate.cpp src/core/view/ElevationEstimate.h
  src/core/view/PlotPainter.cpp src/core/view/PlotPainter.h
  src/core/view/PlotSprites.cpp src/core/view/PlotSprites.h
  src/core/view/PlotCache.cpp src/core/view/PlotCache.h
  src/core/surface/Surface.cpp src/core/surface/Surface.h
  src/core/surface/Contours.cpp src/core/surface/Contours.h
  src/core/surface/SurfaceSettings.cpp src/core/surface/SurfaceSettings.h
  src/core/surface/SurfaceDxf.cpp src/core/surface/SurfaceDxf.h
  src/core/view/SurfacePainter.cpp src/core/view/SurfacePainter.h
  src/core/lines/LineCodes.cpp src/core/lines/LineCodes.h
  src/core/lines/LineStrings.cpp src/core/lines/LineStrings.h
  src/core/lines/LinesDxf.cpp src/core/lines/LinesDxf.h
)
# The PDF page join links qpdf: built as kolmo_pdf, which the windows link.
set(KOLMO_CORE_PDF_SOURCES src/core/printing/PdfPageJoin.cpp src/core/printing/PdfPageJoin.h)
# The triangulation is the one file that includes CGAL: it is built apart,
# with CGAL's compile settings, and its object joins kolmo_core.
set(KOLMO_CORE_CGAL_SOURCES src/core/surface/Triangulation.cpp)
