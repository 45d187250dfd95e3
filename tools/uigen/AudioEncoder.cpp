// Encodes synthesized sound for real: MP3 through LAME, Ogg Vorbis through libvorbisenc.
#include "AudioEncoder.h"

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Compresses interleaved float samples into a complete MP3 or Ogg Vorbis file held in memory. Both
// encoders count in frames, one sample per channel, and drop an incomplete frame at the end of
// pcm. mp3 hands LAME the whole sound in one call, flushes it and then patches the first frame;
// ogg feeds libvorbis in chunks and collects finished pages as they appear. A failure that is
// detected sets error and returns an empty vector.
std::vector<std::uint8_t> AudioEncoder::mp3(const std::vector<float>& pcm, int channels, int rate, std::string& error) {
    std::vector<std::uint8_t> out;
    lame_global_flags* lame = lame_init();
    lame_set_num_channels(lame, channels);
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_VBR(lame, vbr_default);
    // On LAME's VBR scale a lower number means better quality and larger files, so stereo gets the
    // finer setting.
    lame_set_VBR_quality(lame, channels == 1 ? 4.0f : 3.0f);
    lame_set_quality(lame, 5);
    // The LAME tag carries encoder delay and padding, so that players loop the music without a gap.
    lame_set_bWriteVbrTag(lame, 1);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        error = "lame_init_params failed";
        return out;
    }
    const int frames = static_cast<int>(pcm.size()) / channels;
    // 1.25 bytes per frame plus 7200 is LAME's worst case for one call; the same buffer then
    // serves the flush. 44100 frames give 78709 bytes.
    std::vector<unsigned char> buffer(static_cast<std::size_t>(1.25 * frames + 7200 + 16384));
    int n;
    if (channels == 1)
        n = lame_encode_buffer_ieee_float(lame, pcm.data(), pcm.data(), frames, buffer.data(), static_cast<int>(buffer.size()));
    else
        n = lame_encode_buffer_interleaved_ieee_float(lame, pcm.data(), frames, buffer.data(), static_cast<int>(buffer.size()));
    if (n < 0) {
        lame_close(lame);
        error = "lame_encode_buffer failed: " + std::to_string(n);
        return out;
    }
    out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    // LAME holds back the last samples until flushed. This must come before the tag is fetched,
    // since the tag describes the finished stream.
    n = lame_encode_flush(lame, buffer.data(), static_cast<int>(buffer.size()));
    if (n > 0) out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    // The first frame of the stream is the placeholder LAME wrote for the tag: fill it in.
    unsigned char tag[4096];
    const std::size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof(tag));
    if (tagSize > 0 && tagSize <= out.size()) std::memcpy(out.data(), tag, tagSize);
    lame_close(lame);
    return out;
}

std::vector<std::uint8_t> AudioEncoder::ogg(const std::vector<float>& pcm, int channels, int rate, std::string& error) {
    std::vector<std::uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0) {
        vorbis_info_clear(&vi);
        error = "vorbis_encode_init_vbr failed";
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "kelvane uigen");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x4B454C56); // fixed serial: identical input gives identical files
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    // Decoders expect these three packets first and in this order. The flush after them closes
    // their page, so audio starts on a new one.
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    // The page points into memory owned by the stream, so its bytes are copied at once.
    auto append = [&](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    while (ogg_stream_flush(&os, &page) != 0) append(page);

    const int frames = static_cast<int>(pcm.size()) / channels;
    const int chunk = 1024;
    // The end of input takes a pass of its own: 2500 frames go in as 1024, 1024, 452 and then 0,
    // which marks the end of the stream.
    for (int pos = 0;; pos += chunk) {
        const int count = std::max(0, std::min(chunk, frames - pos));
        if (count > 0) {
            // libvorbis wants one array per channel, so the samples are de-interleaved here.
            float** buf = vorbis_analysis_buffer(&vd, count);
            for (int i = 0; i < count; ++i)
                for (int ch = 0; ch < channels; ++ch)
                    buf[ch][i] = pcm[static_cast<std::size_t>((pos + i) * channels + ch)];
            vorbis_analysis_wrote(&vd, count);
        } else {
            vorbis_analysis_wrote(&vd, 0); // end of stream
        }
        // A chunk may complete no block, one or several, so the encoder is drained after each
        // write.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) append(page);
            }
        }
        // Leaving only after the drain keeps the last blocks, which come out once the end has been
        // marked.
        if (count <= 0) break;
    }
    while (ogg_stream_flush(&os, &page) != 0) append(page);
    // Torn down in reverse order of setup, because the block and the dsp state refer to what was
    // set up before them.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}
