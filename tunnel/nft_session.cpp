/*
 * Runs nftables command text through a libnftables context made at the first call, and returns
 * success, output and error text.
 */
#include "nft_session.h"

#include <nftables/libnftables.h>

#include <memory>

namespace {

struct ContextFree {
    void operator()(nft_ctx* context) const { nft_ctx_free(context); }
};

nft_ctx* context() {
    // Made once: if that fails, the null stays and later runs report the same error.
    static const std::unique_ptr<nft_ctx, ContextFree> shared = [] {
        std::unique_ptr<nft_ctx, ContextFree> made(nft_ctx_new(NFT_CTX_DEFAULT));
        if (made) {
            nft_ctx_buffer_output(made.get());
            nft_ctx_buffer_error(made.get());
        }
        return made;
    }();
    return shared.get();
}

} // namespace

namespace NftSession {

Result run(const QByteArray& commands) {
    Result result;
    nft_ctx* const nft = context();
    if (!nft) {
        result.error = QStringLiteral("libnftables could not be initialised");
        return result;
    }
    result.ok = nft_run_cmd_from_buffer(nft, commands.constData()) == 0;
    // Copied, because the next command on this context reuses its buffers.
    result.output = QByteArray(nft_ctx_get_output_buffer(nft));
    result.error = QString::fromUtf8(nft_ctx_get_error_buffer(nft)).trimmed().left(300);
    return result;
}

} // namespace NftSession
