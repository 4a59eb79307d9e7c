#include "Shots.hpp"

#include "Client.hpp"
#include "Hooks.hpp"

#include "platform/Director.hpp"
#include "platform/ScrollView.hpp"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace host {

namespace {

constexpr int kWidth = 800, kHeight = 480;
// Changes this deep in the scene tree count as a new screen (scene, its layers, their forms and
// popups, the screens in a lobby container); deeper ones are a screen's own business (list rows,
// effects, a ship's fire).
constexpr int kSignatureDepth = 3;

std::uint64_t mix(std::uint64_t h, std::uint64_t v)
{
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

void signatureOf(const nv::Node& node, int depth, std::uint64_t& h)
{
    for (const auto& child : node.getChildren()) {
        // Below the scene's own layers only containers count (forms, popups, screens, menus):
        // a battle puts up and takes down single sprites and numbers with every shot.
        if (depth > 1 && child->getChildrenCount() == 0)
            continue;
        // By the node's serial, not its address: an address comes back for a new node as the
        // allocator pleases, which differs between a session and its replay.
        h = mix(h, child->getSerial());
        // Shown or hidden counts for the scene's own layers (popups that are kept and hidden);
        // below them, visibility changes all the time (effects, blinking marks).
        if (depth == 1)
            h = mix(h, child->isVisible() ? 1 : 2);
        if (depth < kSignatureDepth && child->isVisible() && !dynamic_cast<const nv::ScrollView*>(child.get()))
            signatureOf(*child, depth + 1, h);
    }
}

std::string withoutUnsafeCharacters(std::string name)
{
    for (char& c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'))
            c = '_';
    return name;
}

} // namespace

Shots::Shots(Options options) : m_options(std::move(options)) {}

std::string Shots::ensureRenderer()
{
    if (m_renderer)
        return {};
    std::string error;
    nv::render::RenderOptions options;
    options.artDir = m_options.artDir;
    m_renderer = nv::render::Renderer::createOffscreen(kWidth, kHeight, options, error);
    return m_renderer ? std::string() : error;
}

std::string Shots::save(const std::string& file, std::string& saved)
{
    if (std::string error = ensureRenderer(); !error.empty())
        return error;
    std::filesystem::path path(file);
    if (path.is_relative() && !m_options.dir.empty())
        path = std::filesystem::path(m_options.dir) / path;
    m_renderer->drawFrame();
    std::string error;
    if (!m_pictures)
        m_pictures = std::make_unique<nv::render::PictureQueue>();
    if (!m_renderer->savePngLater(*m_pictures, path.string(), error))
        return error;
    saved = path.string();
    return {};
}

std::uint64_t Shots::screenSignature() const
{
    nv::Director* d = nv::Director::existing();
    nv::Scene* scene = d ? d->getRunningScene() : nullptr;
    std::uint64_t h = scene ? scene->getSerial() : 0;
    if (scene)
        signatureOf(*scene, 1, h);
    return h;
}

void Shots::afterFrame(double now, const std::string& sceneName)
{
    if (m_options.dir.empty() || m_failed)
        return;
    const std::uint64_t sig = screenSignature();
    if (sig != m_seen) {
        m_seen = sig;
        m_changedAt = now;
        if (m_firstChangeAt < 0)
            m_firstChangeAt = now;
    }
    if (m_changedAt < 0)
        return;
    const bool settled = now - m_changedAt >= kSettleSeconds - 1e-6;
    const bool waitedLongEnough = now - m_firstChangeAt >= kLongestWait - 1e-6;
    if (!settled && !waitedLongEnough)
        return;
    m_changedAt = m_firstChangeAt = -1;
    if (sig == m_taken)
        return;   // back to the screen already taken (a toast came and went)
    m_taken = sig;
    char name[96];
    std::snprintf(name, sizeof name, "%04d_t%07.2f_%s.png", ++m_counter, now,
                  withoutUnsafeCharacters(sceneName).c_str());
    std::string saved;
    // A bare name: save() puts it into the folder, whether that is given relative or absolute.
    std::string error = save(name, saved);
    // A picture that failed on the writer's thread stops the automatic ones at the next.
    if (error.empty() && m_pictures)
        error = m_pictures->takeError();
    if (!error.empty()) {
        m_failed = true;
        std::fprintf(stderr, "novaren-client: no more automatic pictures: %s\n", error.c_str());
        return;
    }
    m_automatic.push_back(saved);
}

std::string Shots::flush()
{
    return m_pictures ? m_pictures->flush() : std::string();
}

std::string Shots::finish()
{
    if (std::string error = flush(); !error.empty())
        return error;
    if (m_options.contactSheet.empty() || m_named.empty())
        return {};
    std::vector<nv::render::SheetEntry> entries;
    for (const auto& file : m_named)
        entries.push_back({file, std::filesystem::path(file).stem().string()});
    std::string error;
    if (!nv::render::writeContactSheet(entries, 3, m_options.contactSheet, error))
        return error;
    return {};
}

// ---- The client's part -------------------------------------------------------------------------

std::string Client::shot(const std::string& file)
{
    if (!m_shots)
        m_shots = std::make_unique<Shots>(Shots::Options{m_options.shotsDir, m_options.artDir, m_options.contactSheet});
    std::string saved;
    if (std::string error = m_shots->save(file, saved); !error.empty())
        return error;
    m_shots->noteNamed(saved);
    m_events.note("picture " + saved);
    return {};
}

} // namespace host
