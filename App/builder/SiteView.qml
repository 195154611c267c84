import QtQuick
import QtWebEngine
import Tamsor.Shell
import Tamsor.Result

// The published site, live. The page runs the code the agent built, so it gets its own
// off-the-record profile (memory cache, no cookies kept, nothing shared with the in-app
// browser), no web channel, no local file access, no downloads and no hand-off of other
// schemes to the desktop. It loads once when made, and again, past its cache, only when the
// site's version changes; a load still going after `limit` ms is stopped.
Item {
    id: root
    property url url
    property int version: 0
    // The version last loaded (0 before the first load).
    property int shownVersion: 0
    // Loads started, for those who watch.
    property int loads: 0
    property int limit: 60000
    readonly property alias view: web

    // Made with its first values set: versions seen before this are not changes.
    property bool ready: false
    // A load of the site ended (well or not), so there is a page to reload.
    property bool landed: false

    // A new version reloads the page on show past the cache (the cache is not cleared first: a
    // load that starts while the clearing runs can stall on it). Before any page has landed
    // there is nothing to reload (a reload would only cancel the first load): the first load
    // starts again instead.
    function load(fresh) {
        if (url.toString() === "")
            return
        loads += 1
        if (fresh && landed && web.url.toString() === url.toString()) {
            if (web.loading)
                web.stop()
            web.triggerWebAction(WebEngineView.ReloadAndBypassCache)
        } else {
            web.url = url
        }
        watchdog.restart()
    }
    Component.onCompleted: {
        shownVersion = version
        ready = true
        load(false)
    }
    // A new address alone does not reload; a new version does.
    onVersionChanged: {
        if (!ready || version === shownVersion)
            return
        shownVersion = version
        load(true)
    }

    WebEngineView {
        id: web
        objectName: "web"
        anchors.fill: parent
        backgroundColor: "transparent"
        profile: WebEngineProfile {
            offTheRecord: true
            httpCacheType: WebEngineProfile.MemoryHttpCache
            persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
            onDownloadRequested: download => download.cancel()
        }
        settings.javascriptCanOpenWindows: false
        settings.localContentCanAccessFileUrls: false
        settings.localContentCanAccessRemoteUrls: false
        settings.unknownUrlSchemePolicy: WebEngineSettings.DisallowUnknownUrlSchemes
        onLoadingChanged: function (info) {
            if (info.status === WebEngineView.LoadSucceededStatus || info.status === WebEngineView.LoadFailedStatus)
                root.landed = true
            if (!web.loading)
                watchdog.stop()
        }
        onFeaturePermissionRequested: function (origin, feature) {
            web.grantFeaturePermission(origin, feature, false)
        }
        onNewWindowRequested: function (request) {
            // Links that want a window stay in this view.
            web.url = request.requestedUrl
        }
    }
    Timer {
        id: watchdog
        interval: root.limit
        onTriggered: if (web.loading) web.stop()
    }
    CornerCaps {
        anchors.fill: parent
        radius: 22
        color: Ink.paper
    }
}
