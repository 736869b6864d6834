// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#pragma once

#include "core/view/PlotCache.h"
#include "core/view/PlotRecords.h"
#include "core/view/Viewport.h"

#include "core/view/SurfacePainter.h"

#include "gui/PlanSurface.h"
#include "gui/PrintFrameHost.h"

#include <QByteArrayList>
#include <QDialog>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class LayersDialog;
class PaintBox;
class PlanPointerMode;
class PrintFrameMode;
class QAction;
class QLabel;
class QMenu;
class QMouseEvent;
class QScrollArea;
class QStatusBar;
class QThreadPool;
class SettingsStore;
struct OpenConversion;
struct PrintSettings;
struct LayerTable;

/// The zoom rectangle being chosen in the plan view, paint-box pixels.
struct ZoomPickState
{
    bool active = false;  ///< "Büyüt" was chosen: the next left drag zooms
    int x1 = -1;          ///< first corner; x1 −1: none yet
    int y1 = 0;
    int x2 = -1;          ///< second corner last drawn; x2 −1: none yet
    int y2 = 0;
};

/// The plan view "Koordinat Görünüm": the records of `records` (NcnLines) drawn over the
/// viewport, with zooming into a dragged rectangle, the overview, scrolling,
/// the layers dialog and the elevation estimate at a pressed point.
class PlanView : public QDialog, public PrintFrameHost
{
    Q_OBJECT

public:
    /// `printSettings` and `conversion` (not owned) are the program's print
    /// settings and open conversion the print frame uses (the latter for the PDF's folder);
    /// `layers` (not owned) is the program's layer table the plot is drawn with.
    PlanView(PrintSettings &printSettings, const OpenConversion &conversion, const LayerTable &layers,
             QWidget *parent = nullptr);
    ~PlanView() override;

    /// The layers dialog "Ayarlar" opens (not owned; nullptr for none).
    void setLayersDialog(LayersDialog *dialog) { m_layersDialog = dialog; }

    /// The records to draw, one NcnLine each (the hidden list box), shared
    /// with the conversion window's list. The conversion window replaces it
    /// before showing the view; closing empties it.
    RecordLines records;

    /// Elevation estimate at a plan position (metres), from `records`; none without records.
    std::optional<double> estimateElevation(double north, double east);

    /// `records` as read for drawing; read again only when the list has changed.
    const PlotRecords &parsedRecords();

    // ---- Hooks for a further pointer mode (the print frame) ----

    /// The mode that gets the pointer and key events first while it is active
    /// (not owned; nullptr for none).
    void setFrameMode(PlanPointerMode *mode) { m_frameMode = mode; }
    PlanPointerMode *frameMode() const { return m_frameMode; }
    /// Repaints `area` of the paint box from the cached plot, with the outlines over it.
    void updateOverlay(const QRegion &area) override;
    /// Sets the cursor of the whole program to screen cursor `number` (111, 113, 115 …).
    void setProgramCursor(int number) override;
    /// Attaches the popup menu to the paint box, or detaches it (a right click then opens nothing).
    void setPopupAttached(bool attached) override;
    QWidget *frameWindow() override { return this; }
    const RecordLines &frameRecords() const override { return records; }
    QSize plotSize() const override;
    /// The viewport this view owns (tests read it).
    ViewportState &viewport() override { return m_viewport; }
    const ViewportState &viewport() const { return m_viewport; }
    /// The plot surface.
    PaintBox *paintBox() const { return m_paintBox; }
    /// The paint box's popup menu ("Büyüt", "Genel Görünüm", "Ayarlar", "Çıkış").
    QMenu *popupMenu() const { return m_popupMenu; }
    /// Areas of the plot drawn so far; outlines and repaints from the cache do not count.
    int plotDraws() const { return m_plot.draws(); }

    // ---- The plot drawn off the window's thread ----

    /// Plots of at least this many records are drawn off the window's
    /// thread: meanwhile the view shows the picture it has, scaled and moved
    /// to the new viewport, under the busy cursor. Smaller plots are drawn
    /// at once. Tests lower it to see the preview on a few records.
    static void setDeferredPlotRecords(qsizetype records);
    static qsizetype deferredPlotRecords();
    /// Whether the exact picture is being drawn or waits to be drawn.
    bool plotPending() const { return m_plotRunning || m_plotWanted || m_readingRecords; }
    /// Exact pictures drawn to the end off the window's thread so far; a
    /// picture given up for a newer input does not count.
    int exactPictures() const { return m_exactPictures; }

    /// Switches the print frame on ("Çerçeveli Yazdır" in the popup menu).
    void startPrintFrame();

    // ---- Navigation beyond the zoom rectangle (PlanViewNavigation.cpp) ----

    /// "Eşit ölçek": both axes at the larger of the two metres per pixel.
    /// Remembered in the settings store; off until the user turns it on.
    bool equalScale() const { return m_equalScale; }
    void setEqualScale(bool on);
    /// "Nokta Bul…" (Ctrl+F): asks for a point number, proposing the last one, and finds it.
    void findPointCommand();
    /// Zooms to `factor` and centres the record numbered `number`, marking it
    /// until the next action; reports "bulunamadı" and returns false when no
    /// record has that number.
    bool findPoint(const QString &number);
    /// Index of the record marked by the last find, if it is still marked.
    std::optional<qsizetype> foundRecord() const { return m_foundRecord; }
    /// The print-frame mode ("Çerçeveli Yazdır").
    const PrintFrameMode &printFrame() const { return *m_printFrame; }
    /// The zoom rectangle being chosen, if any.
    const ZoomPickState &zoomPick() const { return m_zoomPick; }
    /// Sets the magnification to `factor` (1..10), keeping the plan position
    /// under paint-box pixel `anchor` at the same place in the window.
    void zoomAround(int factor, QPoint anchor);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    void resetView();
    void prepareOverview();
    void gatherOverview();
    void maximiseAndFit();
    void keepProportion();
    void handleKey(QKeyEvent *event);
    void viewClosing();
    void paintPlot(QPainter &painter, const QRect &exposed);
    void paintBoxPressed(QMouseEvent *event);
    void paintBoxMoved(QMouseEvent *event);
    void paintBoxReleased(QMouseEvent *event);
    void startZoomPick();
    void showOverview();
    void editLayers();
    void closeWindow();

    void buildWindow();  // PlanViewLayout.cpp
    SettingsStore &store();
    void fitPaintBox();
    void storeOverviewSize();
    void showZoomChoice(bool zoomOffered);
    void setPanel(int panel, const QString &text);
    void updateBand(int x2, int y2);
    QRegion bandOutline() const;
    int penWidth() const;

    QScrollArea *m_scrollArea = nullptr;
    PaintBox *m_paintBox = nullptr;
    QLabel *m_northArrow = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QLabel *m_panels[4] = {};
    QMenu *m_popupMenu = nullptr;
    QAction *m_zoomAction = nullptr;
    QAction *m_overviewAction = nullptr;
    QAction *m_layersAction = nullptr;
    QAction *m_exitAction = nullptr;

    std::unique_ptr<SettingsStore> m_store;
    LayersDialog *m_layersDialog = nullptr;
    const LayerTable &m_layers;
    const OpenConversion &m_conversion;
    ZoomPickState m_zoomPick;
    PlanPointerMode *m_frameMode = nullptr;
    bool m_cursorSet = false;
    int m_cursorNumber = 0;
    bool m_modeCursor = false;  ///< a mode asked for cursor m_cursorNumber
    bool m_popupAttached = true;
    bool m_inResize = false;
    QSize m_proportionAsked;  ///< the outer size last asked for by the 8:6 rule
    bool m_activationPending = false;

    ParsedRecordList m_records;
    PlotCache m_plot;
    std::unique_ptr<PrintFrameMode> m_printFrame;

    // The exact picture drawn off the window's thread: m_plot belongs to the
    // drawing thread while m_plotRunning, to the window's thread otherwise.
    PlotCache::Key plotKey();
    bool plotDeferred();
    void requestPlot(const PlotCache::Key &key, const QRect &visible);
    void wantPlot();
    void startPlot();
    void plotFinished(quint64 job, bool done, std::exception_ptr error);
    void stopPlotWork();
    void setPlotBusy(bool busy);
    void applyProgramCursor();
    PlotCache::Underlay surfaceUnderlay();  // PlanViewSurface.cpp
    void startReading();
    void recordsRead(quint64 job);
    bool m_readingRecords = false;    ///< `m_readLines` are being read on m_plotThread
    RecordLines m_readLines;
    std::unique_ptr<PlotRecords> m_readResult;  ///< written by m_plotThread while m_readingRecords
    std::exception_ptr m_readError;
    std::unique_ptr<QThreadPool> m_plotThread;
    std::atomic<bool> m_cancelPlot{false};
    bool m_plotRunning = false;       ///< a picture is being drawn on m_plotThread
    bool m_plotWanted = false;        ///< the view needs a picture m_plot does not hold
    bool m_plotStartQueued = false;
    bool m_plotBusy = false;          ///< the busy cursor is up for the exact picture
    PlotCache::Key m_runningKey;      ///< what the running picture draws
    QRect m_runningRect;
    quint64 m_plotJob = 0;            ///< number of the last picture started; an older one's end is stale
    int m_exactPictures = 0;
    PlotCache::Snapshot m_shown;      ///< the exact picture the previews are made of

    // Navigation beyond the zoom rectangle (PlanViewNavigation.cpp).
    bool eventFilter(QObject *watched, QEvent *event) override;
    void addNavigationCommands();
    void loadEqualScale();
    void applyEqualScale();
    void showPointerPosition(QPoint pos);
    /// The north arrow at the top right of the visible plot, 45 pixels from
    /// the window's right edge: placed whenever the window's size changes,
    /// whether or not there is anything to paint.
    void placeNorthArrow();
    void clearFoundMark();
    void drawFoundMark(QPainter &painter);
    QAction *m_equalScaleAction = nullptr;
    QAction *m_findAction = nullptr;
    bool m_equalScale = false;

    // The surface (PlanViewSurface.cpp).
public:
    /// The surface drawn under the records ("Yüzey…"), as built last.
    const PlanSurface &surface() const { return m_surface; }
    std::shared_ptr<const SurfaceModel> frameSurface() const override { return m_surface.sharedModel(); }
    /// Builds the surface now if it is switched on and out of date.
    void refreshSurface();
    /// "Yüzey…": the surface's settings.
    void editSurface();

private:
    void addSurfaceCommand();
    void prepareSurface();
    SurfaceStyle surfaceStyle() const;
    quint64 surfaceKey();
    QString elevationReadout(double estimate);
    PlanSurface m_surface;
    QAction *m_surfaceAction = nullptr;
    /// Surface styles drawn so far, each with the number it keeps in the
    /// plot's key: a style seen before gets its number back.
    std::vector<std::pair<SurfaceStyle, quint64>> m_surfaceStyleKeys;
    quint64 m_nextSurfaceStyleKey = 1;
    ViewportState m_viewport;  ///< the extent on screen, the magnification and the readouts
    ViewExtent m_dataExtent;  ///< the extent of the records, before an equal scale widens it
    std::optional<qsizetype> m_foundRecord;
    QString m_lastFindNumber;  ///< what "Nokta Bul" proposes: the number asked for last
    int m_wheelAngle = 0;     ///< wheel turn not yet used for a zoom step, eighths of a degree
    bool m_dragging = false;  ///< the plan is being dragged with the middle button
    QPoint m_dragStart;       ///< global pointer position where the drag began
    QPoint m_dragScroll;      ///< scroll position where the drag began
};

/// Asks the user for the point number to find ("Nokta Bul"), proposing
/// `proposed` (the number asked for last); an empty text when cancelled.
/// Tests replace it; an empty function restores the dialog.
void setPointNumberAsker(std::function<QString(QWidget *parent, const QString &proposed)> asker);

