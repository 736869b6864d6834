#include "app/About.h"
#include "app/MainFrm.h"
#include "conversion/Rasat.h"
#include "layers/tabak.h"
#include "view/enk1.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    MainForm = new TMainForm;
    FormAbout = new TFormAbout;
    FormRasat = new TFormRasat;
    layerfrm = new Tlayerfrm;
    XYZForm = new TXYZForm;
    MainForm->show();
    const int rc = app.exec();
    delete XYZForm;
    delete layerfrm;
    delete FormRasat;
    delete FormAbout;
    delete MainForm;
    return rc;
}
