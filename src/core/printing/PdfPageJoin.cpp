// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "core/printing/PdfPageJoin.h"

#include "core/KolmoError.h"

#include <QFile>
#include <QIODevice>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

/// Thrown through the writer when the job is asked to stop.
struct Stopped {
};

/// The writer's output going to a Qt device.
class DevicePipeline : public Pipeline
{
public:
    DevicePipeline(QIODevice &device, const std::function<bool()> &stop)
        : Pipeline("output", nullptr), m_device(device), m_stop(stop)
    {
    }

    void write(unsigned char const *data, size_t length) override
    {
        if (m_stop && m_stop())
            throw Stopped();
        const char *bytes = reinterpret_cast<const char *>(data);
        while (length > 0) {
            const qint64 written = m_device.write(bytes, qint64(length));
            if (written <= 0)
                throw KolmoError(m_device.errorString());
            bytes += written;
            length -= size_t(written);
        }
    }
    void finish() override {}

private:
    QIODevice &m_device;
    const std::function<bool()> &m_stop;
};

bool sameObject(QPDFObjectHandle a, QPDFObjectHandle b)
{
    if (a.isIndirect() || b.isIndirect())
        return a.getObjGen() == b.getObjGen();
    return a.unparse() == b.unparse();
}

/// The resources of every page in one dictionary: the named resources of each
/// kind (fonts, graphics states, …) merged, anything else taken from the first
/// page that has it.
QPDFObjectHandle mergedResources(std::vector<QPDFPageObjectHelper> &pages)
{
    std::map<std::string, std::map<std::string, QPDFObjectHandle>> named;
    std::map<std::string, QPDFObjectHandle> other;
    for (QPDFPageObjectHelper &page : pages) {
        QPDFObjectHandle resources = page.getAttribute("/Resources", false);
        if (!resources.isDictionary())
            continue;
        for (auto &[kind, entries] : resources.getDictAsMap()) {
            if (!entries.isDictionary()) {
                other.emplace(kind, entries);
                continue;
            }
            std::map<std::string, QPDFObjectHandle> &merged = named[kind];
            for (auto &[name, value] : entries.getDictAsMap()) {
                const auto [at, added] = merged.emplace(name, value);
                if (!added && !sameObject(at->second, value))
                    throw KolmoError("the pages name two resources " + kind + " " + name);
            }
        }
    }
    for (auto &[kind, entries] : named)
        other[kind] = QPDFObjectHandle::newDictionary(entries);
    return QPDFObjectHandle::newDictionary(other);
}

} // namespace

bool joinPdfPages(QFile &input, QIODevice &output, const std::function<bool()> &stop)
{
    if (!input.flush())
        throw KolmoError(input.errorString());
    // qpdf reads through a stream of its own on the same open file.
    const int descriptor = ::dup(input.handle());
    FILE *const file = descriptor < 0 ? nullptr : ::fdopen(descriptor, "rb");
    if (!file) {
        if (descriptor >= 0)
            ::close(descriptor);
        throw KolmoError(input.errorString());
    }
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.setAttemptRecovery(false);
        pdf.processFile(input.fileName().toStdString().c_str(), file, true);

        QPDFPageDocumentHelper document(pdf);
        std::vector<QPDFPageObjectHelper> pages = document.getAllPages();
        if (pages.empty())
            throw KolmoError(std::string("the document has no page"));
        // Each part begins by setting up the page's coordinates on top of the
        // state it finds: saved and restored around it, every part starts
        // from the page's own state.
        const QPDFObjectHandle save = pdf.newStream("q\n"), restore = pdf.newStream("Q\n");
        std::vector<QPDFObjectHandle> contents;
        for (QPDFPageObjectHelper &page : pages) {
            for (QPDFObjectHandle &part : page.getPageContents()) {
                contents.push_back(save);
                contents.push_back(part);
                contents.push_back(restore);
            }
        }
        QPDFObjectHandle first = pages.front().getObjectHandle();
        first.replaceKey("/Resources", mergedResources(pages));
        first.replaceKey("/Contents", QPDFObjectHandle::newArray(contents));
        for (size_t i = 1; i < pages.size(); ++i)
            document.removePage(pages[i]);

        DevicePipeline out(output, stop);
        QPDFWriter writer(pdf);
        writer.setOutputPipeline(&out);
        // The parts' streams are copied as they are, never decoded again.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(false);
        writer.write();
        return true;
    } catch (const Stopped &) {
        return false;
    } catch (const KolmoError &) {
        throw;
    } catch (const std::exception &e) {
        throw KolmoError(std::string(e.what()));
    }
}
