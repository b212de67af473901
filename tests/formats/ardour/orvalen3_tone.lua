ardour {
	["type"]    = "dsp",
	name        = "Orvalen3 Test Tone",
	category    = "Utility",
	license     = "MIT",
	author      = "Orvalen3 tests",
	description = [[A 1 kHz sine of a set peak level on every channel, in place of the input.]]
}

function dsp_ioconfig ()
	return { { audio_in = -1, audio_out = -1 } }
end

function dsp_params ()
	return { { ["type"] = "input", name = "Level", min = -60, max = 0, default = -26, unit = "dBFS" } }
end

local phase = 0
local step = 0

function dsp_init (rate)
	step = 2 * math.pi * 1000 / rate
end

function dsp_run (ins, outs, n_samples)
	local amp = ARDOUR.DSP.dB_to_coefficient (CtrlPorts:array ()[1])
	local p = phase
	for c = 1, #outs do
		local o = outs[c]:array ()
		p = phase
		for s = 1, n_samples do
			o[s] = amp * math.sin (p)
			p = p + step
		end
	end
	phase = math.fmod (p, 2 * math.pi)
end
